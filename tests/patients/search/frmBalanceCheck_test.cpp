#include "SearchFixture.h"
