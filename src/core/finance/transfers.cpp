#include "finance/transfers.h"
