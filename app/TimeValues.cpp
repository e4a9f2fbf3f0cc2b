#include "app/TimeValues.h"
