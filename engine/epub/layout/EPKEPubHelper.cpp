#include "epub/layout/EPKEPubHelper.h"

int CEPKEPubHelper::Create()
{
    return 0;
}
