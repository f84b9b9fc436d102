#include "datasets/topic_display.h"
