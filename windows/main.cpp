#include "windows/main.h"
