#pragma once

// The huge-page buffers moved to the platform memory module; this name stays for the files
// that still include it.
#include "platform/hugebuffer.h"
