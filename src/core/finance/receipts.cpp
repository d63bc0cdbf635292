#include "finance/receipts.h"
