#include "sequence/header.h"
