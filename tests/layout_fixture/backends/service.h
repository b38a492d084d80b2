// A backend that reaches up into the UI: the boundary test must refuse it.
#pragma once

#include "engine/core.h"
#include "ui/panel.h"
