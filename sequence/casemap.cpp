#include "sequence/casemap.h"
