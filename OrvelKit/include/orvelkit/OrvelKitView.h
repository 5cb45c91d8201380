// OrvelKitView: the public type of the reading view the scene facade hands
// out (OrvelKitScene::getOrvelKitView). It adds nothing to a view: the
// object handed out is the open book's container view itself, which the
// application places in its window and sizes through the facade.
#pragma once

#include "ui/View.h"

using OrvelKitView = plat::View;
