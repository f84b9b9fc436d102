#include "datasets/search.h"
