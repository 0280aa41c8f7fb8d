#pragma once
// The program's folder (the executable's real folder): Client.INI and the
// plug-ins live there. Tests point it at a scratch folder.

#include <QString>

QString App_Path();                        // no trailing slash
void Set_App_Path_For_Test(const QString& folder);  // empty: back to the executable's folder
