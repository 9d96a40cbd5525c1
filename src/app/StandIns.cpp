// Stand-ins: the main window's plain-HTTP client events do nothing until the client is built.
#include "app/MainWin.h"

void MainWin::HTTPSock_Cancelled() {}
void MainWin::HTTPSock_HandleRedirection() {}
void MainWin::HTTPSock_GotHeaders() {}
void MainWin::HTTPSock_FileReceived() {}
void MainWin::HTTPSock_ProtocolError() {}
void MainWin::HTTPSock_OperationError() {}
void MainWin::HTTPSock_ProgressChange() {}
void MainWin::HTTPSock_PageReceived() {}
void MainWin::HTTPSock_TCPError() {}
