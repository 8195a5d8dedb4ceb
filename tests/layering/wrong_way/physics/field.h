// A physics header that reaches up into the terminal and the texts: the
// layering check must refuse both includes.
#pragma once

#include "base/language.h"
#include "terminal/screen.h"
#include "texts/catalogue.h"
