#include "sequence/findnext.h"
