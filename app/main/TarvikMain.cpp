// The program's entry: what the framework's WinMain does with theApp (CQL60App.cpp).
#include <afxwin.h>

int main()
{
    return AfxWinMain();
}
