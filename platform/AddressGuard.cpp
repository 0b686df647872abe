/*
 * Blocks each request for a local file that AddressRules refuses.
 */
#include "AddressGuard.h"

#include "AddressRules.h"

void AddressGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (AddressRules::refusesLocalFile(info.requestUrl()))
        info.block(true);
}
