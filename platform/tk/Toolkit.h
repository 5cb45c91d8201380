// The toolkit model in one include: application and delegate, pages and
// navigation, elements and renderers, the message centre, alerts, the
// service locator, the file picker, progress receivers and image buttons.
#pragma once

#include "tk/Alert.h"
#include "tk/Application.h"
#include "tk/Element.h"
#include "tk/FilePicker.h"
#include "tk/ImageButton.h"
#include "tk/MessageCentre.h"
#include "tk/Page.h"
#include "tk/Progress.h"
#include "tk/ServiceLocator.h"
