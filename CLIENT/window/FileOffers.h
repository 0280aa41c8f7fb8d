#pragma once
// The user's own file offers: the user menu's Send File, which offers a file to the user list's
// current entry and opens the transfer window's sending side.

class frmClient;

class FileOffers
{
public:
    explicit FileOffers(frmClient& client);

    void mnuSendFile_Click();

private:
    frmClient& client_;
};
