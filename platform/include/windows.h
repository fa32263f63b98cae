// The stand-in for the Windows platform headers. Only the subset the framework uses is here.
#pragma once
#include "win/types.h"
#include "win/error.h"
#include "win/file.h"
#include "win/registry.h"
#include "win/spool.h"
#include "win/text.h"
#include "win/sync.h"
#include "win/rpc.h"
#include "win/version.h"
#include "win/module.h"
