// CAudio: the sound part of a message (a recorded voice message or conversation, a recorded or
// attached sound).
//
// Names its sound file and knows its length in whole seconds; plays on the phone panel, opens in
// the desktop's program for the file, saves a copy, and deletes its file when the message is
// thrown away, unless the file was attached from outside the store (then it stays the user's and
// a copy of the part shares it). The message owns the part; the part owns a file in its mailbox's
// directory.
#pragma once

#include "store/CMsgComponent.h"

#include <optional>

class CAudio : public CMsgComponent
{
    KX_DECLARE_SERIAL(CAudio)

public:
    static constexpr DWORD kType = 0x80020000;
    CAudio();
    explicit CAudio(const COMPONENT_IDS& ids);
    ~CAudio() override;

    void Serialize(CArchive& ar) override;
    std::unique_ptr<CTreeObject> Clone() const override;
    void CloneInto(CTreeObject& target) const override;
    DWORD GetType() const override { return kType; }
    BOOL QueryCommand(UINT id, BOOL* enabled) override;
    void Refresh() override;
    TransportMasks GetTransportMasks() const override;
    // The file is converted as the other parts' files are.
    void ConvertUpgradedFiles() override;
    void PlaybackStopped(int) override { m_bPlaying = FALSE; }

    BOOL OnCommand(UINT id, int* result) override;
    int PrepareForTransmission(DWORD transports) override;
    void ReportPrepareError(int code, DWORD transports) override;
    BOOL ConfirmRemove() override;
    void DeleteFiles() override;

    // The length from the sound file: its sound length, else estimated from its size.
    void UpdateDuration();
    // The sound plays on the panel: how much of it has played, in milliseconds; none while it
    // does not play.
    std::optional<DWORD> GetPlaybackPosition() const;
    int Open();
    int Play();
    int Stop();
    int SaveFileAs();

    BOOL m_bExternalFile = FALSE;
    BOOL m_bPlaying = FALSE; // not stored
    std::string m_strWaveFilename;
    DWORD m_nDuration = 0;

protected:
    std::string Describe() const override;
    std::string GetSaveSource() const override { return m_strWaveFilename; }

private:
    // The file is gone: the user may remove the part (and a message left empty). Result 1.
    int MissingFile();
};
