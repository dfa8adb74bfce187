#include "sequence/commands.h"
