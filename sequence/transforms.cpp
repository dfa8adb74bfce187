#include "sequence/transforms.h"
