#pragma once
#include "database/meet_client.h"
