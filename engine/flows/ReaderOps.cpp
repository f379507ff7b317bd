#include "engine/flows/ReaderOps.h"

CReaderOps::CReaderOps() = default;
CReaderOps::~CReaderOps() = default;
