#include "stdafx.h"
#define X 1
class CThing : public CBase
{
public:
    void Run();
};
/* block
 comment */
void CThing::Run()
{
    case 1: // x
}
