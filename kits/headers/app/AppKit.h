#ifndef _APP_KIT_H
#define _APP_KIT_H

#include <AppDefs.h>
#include <Archivable.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#endif
