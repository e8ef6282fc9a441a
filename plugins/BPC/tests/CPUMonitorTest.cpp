#include "plugins/BPC/tests/BPCFixture.h"
