#include "platform/richedit/document.h"
