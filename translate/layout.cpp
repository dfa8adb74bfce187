#include "translate/layout.h"
