/*
 * Names the runtime classes whose objects a loading archive may create, as one fixed table in the
 * form the loading functions take.
 */
#include "store/StoreClasses.h"

#include "store/CAudio.h"
#include "store/CDocFile.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxIndexEntry.h"
#include "store/CMessage.h"
#include "store/CMsgAddress.h"
#include "store/CMsgComponent.h"
#include "store/COutgoing.h"
#include "store/CRequestBack.h"
#include "store/CTextMsg.h"
#include "store/CTreeObject.h"

#include <array>

CClassTable StoreClasses()
{
    // The array is static so that its elements outlive the call. Its size is written out: a class
    // added without raising it does not compile, and a size above the list's length would leave
    // null pointers at the end.
    static const std::array<const CRuntimeClass*, 13> classes = {
        &CTreeObject::classCTreeObject,
        &CMessage::classCMessage,
        &CIncoming::classCIncoming,
        &COutgoing::classCOutgoing,
        &CRequestBack::classCRequestBack,
        &CMsgAddress::classCMsgAddress,
        &CMailboxIndexEntry::classCMailboxIndexEntry,
        &CFolder::classCFolder,
        &CMsgComponent::classCMsgComponent,
        &CAudio::classCAudio,
        &CFax::classCFax,
        &CDocFile::classCDocFile,
        &CTextMsg::classCTextMsg,
    };
    return classes;
}
