// The player's coins as a purchase zone sees them: it reads the balance and takes coins one at a
// time. Implemented by the level's game controller, so the park needs no more of the level flow
// than this.
#pragma once

class IWallet
{
public:
    virtual ~IWallet() = default;

    virtual int GetCountCoin() const = 0;
    // Books `count` coins into the balance (negative to pay).
    virtual void PickUpCoin(int count) = 0;
    // Writes the balance to disk now: a zone calls it once its price is paid, so a hard kill
    // cannot undo a purchase.
    virtual void SaveProgress() = 0;
};
