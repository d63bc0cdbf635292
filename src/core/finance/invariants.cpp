#include "finance/invariants.h"
