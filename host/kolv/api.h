// Visibility of the host stand-in's interface.  Plug-ins are compiled with
// hidden visibility; what the host exports must stay visible to them.
#pragma once
#define KOLV_API __attribute__((visibility("default")))
