#include "sequence/geneticcode.h"
