#ifndef APP_HANDLER_TOKENS_H
#define APP_HANDLER_TOKENS_H

// Every handler has a token, by which messengers and queued messages name
// their target. A token is only resolved together with the looper it is
// expected in, so a handler that has moved or gone is never reached.

#include <SupportDefs.h>

class BHandler;
class BLooper;

namespace BPrivate {

int32 register_handler(BHandler* handler);
void unregister_handler(int32 token);
void set_handler_looper(int32 token, BLooper* looper);
// The handler of the token if it is in `looper`, else NULL.
BHandler* handler_for_token(int32 token, const BLooper* looper);

} // namespace BPrivate

#endif
