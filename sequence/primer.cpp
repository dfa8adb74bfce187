#include "sequence/primer.h"
