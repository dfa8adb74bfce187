#include "controls/sequenceeditor.h"
