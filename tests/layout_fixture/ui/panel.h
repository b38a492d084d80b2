#pragma once

#include "engine/core.h"
