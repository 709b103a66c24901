// CVideoStack: the second-generation video-phone stack of this system (the kexora-video module):
// its exports and callback on SIP video calls.
//
// The panel loads the module where video is set up ("VideoPhonePlatform", the stack's directory)
// and drives it through the exports it resolves (Resolve); every export is called on the
// user-interface thread and answers at once. What happens on a call comes back through the
// panel's callback, called from this thread's event loop, never from inside an export, since the
// panel may open dialogs there.
//
// Internet calls (the H.323 side) are SIP calls of the stack's own user agent (CVideoSipAgent),
// listening where the machine's "VideoSipAddress" and "VideoSipPort" say; calls to this computer
// are taken only while the user's identity is reachable (the receive-calls flag of the H.323
// side). A call goes to a SIP URI, a host, or an e-mail address taken as a SIP address; a call to
// a telephone number goes through the user's SIP account (the product line's, else the first),
// as sip:+COUNTRYAREANUMBER@registrar with the account's password from its keeper.
//
// The telephone line side (H.324) is the registered line's video path (CLineVideoPath, found
// through the telephony interface by the line's index): on a SIP line a voice call becomes a
// video call by a re-INVITE that adds video to the same call (JUX2_MakeCallEx on the H.324
// handle), and the far end's such re-INVITE is offered as the side's video call; ending it takes
// the video off and leaves the voice call up. The call's sound stays on the line throughout: the
// level and mute exports act on the line's call (CLineDevice::soundLevels, which the computer's
// speakerphone plays and records with) while it carries video. A line without a video path (the
// virtual line, a modem) leaves the side unusable (JUX2_QueryComm).
//
// The picture sent comes from CVideoPictureSource (the user's "VideoPictureFile", else the camera
// named by "VideoCamera"), encoded to VP8 at CIF 15 frames a second; the far end's picture and
// the self view show in CVideoWindow (JUX2_ShowVideo). The call's sound plays and records on the
// computer's sound card (CVideoCallSound), and the level and mute exports act on it while a call
// is connected; on either side so do the window's level controls, whose changes the panel is told
// of (speaker volume, microphone gain, mute).
#pragma once

#include "platform/line/CLineDevice.h"
#include "platform/line/CLineVideoPath.h"
#include "platform/line/sip/CSipServices.h"
#include "platform/line/sip/SipTypes.h"
#include "platform/sound/SoundCard.h"
#include "platform/video/CVideoModule.h"
#include "platform/video/CVideoSipAgent.h"
#include "platform/video/CVp8Depacketiser.h"
#include "platform/video/VideoFrames.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

class CVideoCallSound;
class CVideoWindow;
class CVideoPictureSource;
class CVp8Decoder;
class CVp8Encoder;
class CVp8Packetiser;

class CVideoStack : public QObject, public CVideoModule
{
public:
    // The stack's two handles.
    static constexpr DWORD kH324Stack = 0x324;
    static constexpr DWORD kH323Stack = 0x323;
    static constexpr int kWidth = 352;
    static constexpr int kHeight = 288;
    static constexpr int kFramesPerSecond = 15;
    static constexpr int kKilobitsPerSecond = 384;
    static constexpr std::uint16_t kDefaultSipPort = 5070;

    // sip: the SIP stack's services, whose password keeper holds the SIP account's password.
    explicit CVideoStack(std::unique_ptr<CSipServices> sip);
    ~CVideoStack() override;

    using CVideoModule::Resolve;
    void Resolve(kxvideo::JUX2Exports& table) override;

    // The SIP URI for an address of the given type; empty for one that is no SIP address or
    // holds what would change the request (spaces, angle brackets, quotes, line ends).
    static std::string CallUri(int nAddressType, const std::string& address);
    // The number a telephone address is dialled as through a SIP account: "+", the country code,
    // the area code and the number, their digits only; empty without a country code or a number.
    static std::string TelephoneNumber(std::string_view country, std::string_view area,
                                       std::string_view number);

private:
    int RegisterEx(kxvideo::JUX2Callback callback, void* context, const kxvideo::JUX2Identity& who);
    int ChangeUserInfo(const kxvideo::JUX2Identity& who);
    void Deregister();
    int InitializeH323(DWORD& stack, BOOL bReceiveCalls);
    int InitializeH324(int nLineIndex, DWORD& stack);
    void Deinitialize(DWORD stack);
    int MakeCall(DWORD stack, const std::string& address, int nAddressType, int nMediaType,
                 DWORD& call);
    int MakeTelephoneCall(DWORD stack, const std::string& number, int nMediaType, DWORD& call);
    // Video added to the line's connected voice call.
    int MakeLineCall(const std::string& address, int nMediaType, DWORD& call);
    // The SIP account calls to telephone numbers go through, with its password; nullopt without
    // one (or where its password cannot be read).
    std::optional<SipAccount> TelephoneAccount(std::string& password);
    int AnswerCall(DWORD call, int nChoice);
    int ChangeCall(DWORD call, int nMediaType);
    int EndCall(DWORD call);
    void ShowVideo(BOOL bShow);

    void OnOffered(std::uint32_t call, bool bOffered, int nMediaType, const std::string& caller);
    void OnConnected(std::uint32_t call, int nMediaType);
    void OnEnded(std::uint32_t call, int nMediaType, CVideoSipAgent::EndReason reason);
    // The line's video path: opened for the side's call, refused, offered by the far end,
    // closed, and what it carries.
    void OnLineOpened();
    void OnLineRefused();
    void OnLineOffered();
    void OnLineClosed();
    void OnLinePacket(const CLineVideoPath::Packet& packet);
    bool IsLineCall(DWORD call) const { return call != 0 && call == m_nLineCall; }
    // The picture sent from now on, at CIF 15 frames a second.
    void StartSending();
    // The connected call's sound, or null (no call, or another call than the one named).
    // The sound levels of the stack's call: the Internet call's own, or those of the line's call
    // while it carries video; null for any other handle.
    CLineSoundLevels* Levels(DWORD call) const;
    void SendPicture();
    void StopSending();
    void Notify(WORD code, DWORD param, std::vector<BYTE> record = {});
    void NotifyEnded(std::uint32_t call, int nMediaType, DWORD reason);
    // The window's level controls follow the connected call's sound.
    void ShowLevels();
    std::vector<BYTE> OfferRecord(DWORD stack, std::uint32_t call, bool bOffered, int nMediaType,
                                  const std::string& caller) const;

    std::unique_ptr<CSipServices> m_pSip;
    kxvideo::JUX2Callback m_callback = nullptr;
    void* m_pCallbackContext = nullptr;
    std::unique_ptr<CVideoSipAgent> m_pAgent;
    bool m_bH323 = false;
    std::uint32_t m_nCall = 0; // the stack's one call, on either side
    // The telephone line side: the registered line's video path (null: the side is unusable),
    // its call (m_nCall while it runs), the far end's offer waiting for the user, what it sends.
    QPointer<CLineDevice> m_pLineDevice;
    QPointer<CLineVideoPath> m_pLinePath;
    std::uint32_t m_nLineCall = 0;
    std::uint32_t m_nLineOffer = 0;
    std::uint32_t m_nNextLineCall = 1;
    CVp8Depacketiser m_lineDepacketiser;
    std::unique_ptr<CVp8Decoder> m_pLineDecoder;
    qint64 m_nLastKeyFrameRequest = 0;
    bool m_bPaused = false;
    kx::sound::SoundCard m_soundCard;
    std::unique_ptr<CVideoCallSound> m_pSound;
    std::unique_ptr<CVideoWindow> m_pWindow;
    std::unique_ptr<CVideoPictureSource> m_pSource;
    std::unique_ptr<CVp8Encoder> m_pEncoder;
    std::unique_ptr<CVp8Packetiser> m_pPacketiser;
    qint64 m_nPictureKey = 0; // the picture m_frame was made of
    I420Frame m_frame;
    QTimer m_sendTimer;
    QElapsedTimer m_clock;
};
