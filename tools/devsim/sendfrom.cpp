/*
 * Builds a sendmsg call by hand, with one IP_PKTINFO control message whose ipi_spec_dst carries
 * the chosen source address, and repeats the send when a signal interrupts it.
 */
#include "sendfrom.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

int sendDatagramFrom(int fd, const QByteArray &data, const QHostAddress &from, const QHostAddress &to, quint16 port)
{
    sockaddr_in dst{};
    dst.sin_family = AF_INET;
    dst.sin_port = htons(port);
    dst.sin_addr.s_addr = htonl(to.toIPv4Address());
    iovec iov{const_cast<char *>(data.constData()), size_t(data.size())};
    // Aligned for cmsghdr and sized by CMSG_SPACE so CMSG_FIRSTHDR has room for one in_pktinfo.
    // Zeroing leaves ipi_ifindex and ipi_addr at 0, so routing still picks the interface.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    std::memset(control, 0, sizeof control);
    msghdr msg{};
    msg.msg_name = &dst;
    msg.msg_namelen = sizeof dst;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr *c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    auto *info = reinterpret_cast<in_pktinfo *>(CMSG_DATA(c));
    info->ipi_spec_dst.s_addr = htonl(from.toIPv4Address());
    // EINTR repeats the send. Any other failure returns its errno, and success returns 0.
    for (;;) {
        if (::sendmsg(fd, &msg, 0) >= 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}
