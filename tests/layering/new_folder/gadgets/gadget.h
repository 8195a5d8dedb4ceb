// A folder the layers do not name: the layering check must ask for its line.
#pragma once

#include "base/language.h"
