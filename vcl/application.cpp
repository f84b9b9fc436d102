#include "vcl/application.h"
