#pragma once

#include "frame/resources.h"

// Menu 128, accelerator table 128, toolbar 128, icons 128 and 129 and the
// string table of the application.
ResourceTables CorvaneResources();
