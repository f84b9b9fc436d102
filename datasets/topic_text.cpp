#include "datasets/topic_text.h"
