#include "Scene/CMKAnnotationController.h"

CMKAnnotationController::~CMKAnnotationController() = default;

void CMKAnnotationController::removeAnnotationViewsInView(const std::shared_ptr<plat::View>&) {}

void CMKAnnotationController::clearAnnotaionsView() {}
