#pragma once

// The whole sequence library in one include.
#include "sequence/bytes.h"
#include "sequence/casemap.h"
#include "sequence/charclass.h"
#include "sequence/commands.h"
#include "sequence/editor.h"
#include "sequence/filters.h"
#include "sequence/findnext.h"
#include "sequence/geneticcode.h"
#include "sequence/geneticcodes.h"
#include "sequence/header.h"
#include "sequence/patternmatcher.h"
#include "sequence/primer.h"
#include "sequence/transforms.h"
#include "sequence/utf16.h"
