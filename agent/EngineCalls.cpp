/*
 * Fills every slot of the call table with the matching function of the linked engine. Callers
 * reach the engine only through these pointers, which tests can replace.
 */
#include "agent/EngineCalls.h"

CEngineCalls CEngineCalls::Linked()
{
    CEngineCalls calls;
    calls.authICRequest = &::AuthICRequest;
    calls.requestSelfScr = &::RequestSelfScr;
    calls.requestInfo = &::RequestInfo;
    calls.verifyRequest = &::VerifyRequest;
    calls.downLoadRequest = &::DownLoadRequest;
    calls.scrViewRequest = &::ScrViewRequest;
    calls.cardAccept = &::CardAccept;
    calls.requestCardState = &::RequestCardState;
    calls.cardEject = &::CardEject;
    calls.firmware = &::Firmware;
    calls.billRequest = &::BillRequest;
    calls.cashICRequest = &::CashICRequest;
    return calls;
}
