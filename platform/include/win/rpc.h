// UUID creation and text form.
#pragma once
#include "win/error.h"
#include "win/types.h"

typedef WCHAR* RPC_WSTR;

RPC_STATUS UuidCreate(UUID* Uuid);
RPC_STATUS UuidToStringW(const UUID* Uuid, RPC_WSTR* StringUuid);
RPC_STATUS RpcStringFreeW(RPC_WSTR* String);
