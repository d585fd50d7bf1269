#include "comm/ReplyDispatcher.h"
#include "comm/ReplyFamilies.h"

// Kept apart from the dispatcher so that a program or test that uses only
// some handler families links without the others.
void InstallAllReplyHandlers(ReplyHandlerTable& table)
{
    RegisterDispatcherReplies(table);
    RegisterHelloReplies(table);
    RegisterPortReplies(table);
    RegisterResourceReplies(table);
    RegisterStatusReplies(table);
    RegisterServiceReplies(table);
    RegisterPanelReplies(table);

    ReplyHandlerTable setupItems;
    RegisterPortReplies(setupItems);
    RegisterResourceReplies(setupItems);
    RegisterPanelReplies(setupItems);
    table.MarkSetupItemReplies(setupItems);
}
