#pragma once
#include "platform/UniqueFd.h"

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

// One accepted POS connection: its socket and the notifier that reports it readable (the
// peer closing it reads as readable too). Reading can be paused while the engine works.
class CPosConnection : public QObject {
public:
    CPosConnection(int fd, std::function<void()> onReadable);

    int Fd() const { return m_fd.Get(); }
    void Pause() { m_notifier.setEnabled(false); }
    void Resume() { m_notifier.setEnabled(true); }
    // True when the peer has stopped sending (closed the connection or only its own
    // side) or reset it; bytes it sent before may still be unread.
    bool PeerStoppedSending() const;
    // Waits at most `ms` for the peer to reset the connection, which a closed peer does
    // on data sent to it; true when it did.
    bool AwaitReset(int ms) const;

    // Ends the connection for the peer at once. The object goes when control is back in
    // the event loop: its own notifier's signal may be the one running.
    static void Release(std::unique_ptr<CPosConnection> connection);

private:
    CUniqueFd m_fd;
    QSocketNotifier m_notifier; // after the descriptor it watches, so it goes first
};
