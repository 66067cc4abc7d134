// The run-time classes: persistent objects, string lists, components and collections.
#pragma once

#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/StringList.h"
