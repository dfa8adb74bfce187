#include "translate/viewsearch.h"
