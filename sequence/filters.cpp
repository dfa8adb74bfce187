#include "sequence/filters.h"
