#include "Scene/CMKSelectionController.h"

CMKSelectionController::~CMKSelectionController() = default;

void CMKSelectionController::removeAllObject() { selectedText_.reset(); }

void CMKSelectionController::clearSelectText() { selectedText_.reset(); }

std::optional<plat::Str> CMKSelectionController::getSelectText() const { return selectedText_; }

bool CMKSelectionController::selectObject(plat::Point) {
    selectedText_.reset();
    return false;
}

void CMKSelectionController::showMainMenuOnText(plat::Point) {}

void CMKSelectionController::showMainMenuOnSpace(plat::Point) {}

void CMKSelectionController::highlightPosition(const std::shared_ptr<plat::Dict>&) {}
